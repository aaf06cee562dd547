-- TIMESTAMP, TIMESTAMP WITH TIME ZONE and INTERVAL in PL/SQL: variables keep
-- their declared precision, arithmetic and EXTRACT work in procedural code,
-- parameters show their types in ALL_ARGUMENTS, and operand types Oracle
-- does not combine are compile errors.
set serveroutput on
declare
  t  timestamp(3) := timestamp '2024-01-05 10:20:30.12345';
  z  timestamp with time zone := timestamp '2024-01-05 23:30:00 -05:00';
  d  interval day(3) to second(2) := interval '1 02:03:04.5' day to second;
  y  interval year to month := interval '1-2' year to month;
  n  number;
begin
  dbms_output.put_line(t);
  dbms_output.put_line(z);
  dbms_output.put_line(d);
  dbms_output.put_line(y);
  dbms_output.put_line(-d);
  dbms_output.put_line(to_char(t + d, 'YYYY-MM-DD HH24:MI:SS.FF3'));
  dbms_output.put_line(to_char(z + interval '1' hour, 'YYYY-MM-DD HH24:MI TZR'));
  n := extract(hour from z);
  dbms_output.put_line('utc hour ' || n);
  dbms_output.put_line('seconds ' || extract(second from t));
  dbms_output.put_line('days ' || extract(day from d));
  if z = timestamp '2024-01-06 04:30:00 UTC' then
    dbms_output.put_line('same instant');
  end if;
  if d > interval '1' day then
    dbms_output.put_line('longer than a day');
  end if;
  d := numtodsinterval(90, 'MINUTE');
  dbms_output.put_line(d);
  y := numtoyminterval(30, 'MONTH');
  dbms_output.put_line(y);
  dbms_output.put_line(to_char(date '2024-01-30' + interval '1 12:00:00' day to second, 'YYYY-MM-DD HH24:MI'));
  dbms_output.put_line(cast(timestamp '2024-01-05 10:20:30.12345' as timestamp(3)));
end;
/
declare
  t timestamp := timestamp '2024-01-31 00:00:00';
begin
  t := t + interval '1' month;
end;
/
declare
  d interval day to second;
begin
  d := interval '100' day(3);
end;
/
declare
  t timestamp;
begin
  t := t + t;
end;
/
create or replace function gt_elapsed(p_from timestamp, p_to timestamp with time zone) return interval day to second is
begin
  return p_to - p_from;
end;
/
select argument_name, position, data_type from user_arguments where object_name = 'GT_ELAPSED' order by position;
select extract(minute from gt_elapsed(timestamp '2024-01-01 10:00:00', timestamp '2024-01-01 10:45:00')) m from dual;
