-- CAST and the FROM form of TRIM inside PL/SQL expressions; the .out holds
-- what Oracle 19c prints.
set serveroutput on
declare
  n number;
  s varchar2(30);
  c char(6);
  d date;
  i pls_integer;
begin
  n := cast('12.345' as number(5,2));
  dbms_output.put_line(n);
  n := cast(-1.5 as integer);
  dbms_output.put_line(n);
  n := cast(123.456 as number(5,-1));
  dbms_output.put_line(n);
  s := cast(12345 as varchar2(5));
  dbms_output.put_line(s);
  c := cast('ab' as char(4));
  dbms_output.put_line('[' || c || ']');
  dbms_output.put_line('[' || cast('ab' as char(4)) || ']');
  d := cast('05-JAN-24' as date);
  dbms_output.put_line(to_char(d, 'YYYY-MM-DD'));
  i := cast('41.6' as pls_integer);
  dbms_output.put_line(i);
  dbms_output.put_line(nvl(cast(null as varchar2(3)), 'null'));
  dbms_output.put_line(trim(leading '0' from '00120'));
  dbms_output.put_line(trim(trailing 'x' from 'axx'));
  dbms_output.put_line(trim(both 'x' from 'xaxx'));
  dbms_output.put_line(trim('x' from 'xax'));
  dbms_output.put_line('[' || trim(leading from '  a ') || ']');
  dbms_output.put_line('[' || trim('  a  ') || ']');
end;
/
-- Too many digits for the precision: ORA-01438.
begin
  dbms_output.put_line(cast(1234 as number(3)));
end;
/
-- Text is cut to the target's length; a number that does not fit is ORA-25137.
begin
  dbms_output.put_line(cast('abcd' as varchar2(3)));
  dbms_output.put_line(cast(12345 as varchar2(3)));
end;
/
-- Text that is no number: VALUE_ERROR in PL/SQL.
declare
  n number;
begin
  n := cast('12x' as number);
exception
  when value_error then dbms_output.put_line('value_error');
end;
/
-- A trim set of more than one character: ORA-30001.
begin
  dbms_output.put_line(trim('xy' from 'xxa'));
end;
/
