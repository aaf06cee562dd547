-- Built-in functions shared by SQL and PL/SQL: TRUNC and ROUND of dates in
-- every format, NEXT_DAY, BITAND, SOUNDEX, ASCIISTR, UNISTR, and NULL in
-- GREATEST, LEAST, NULLIF, COALESCE.
alter session set nls_date_format = 'YYYY-MM-DD HH24:MI:SS';
create table gt_fmt (f varchar2(5), k number);
insert into gt_fmt values ('CC', 1);
insert into gt_fmt values ('YYYY', 2);
insert into gt_fmt values ('IYYY', 3);
insert into gt_fmt values ('Q', 4);
insert into gt_fmt values ('MM', 5);
insert into gt_fmt values ('WW', 6);
insert into gt_fmt values ('IW', 7);
insert into gt_fmt values ('W', 8);
insert into gt_fmt values ('DD', 9);
insert into gt_fmt values ('DAY', 10);
insert into gt_fmt values ('HH', 11);
insert into gt_fmt values ('MI', 12);
-- Thursday 15 August 2024, 14:30:45
select f, to_char(trunc(to_date('2024-08-15 14:30:45', 'YYYY-MM-DD HH24:MI:SS'), f), 'YYYY-MM-DD HH24:MI') truncated,
       to_char(round(to_date('2024-08-15 14:30:45', 'YYYY-MM-DD HH24:MI:SS'), f), 'YYYY-MM-DD HH24:MI') rounded
  from gt_fmt order by k;
select to_char(trunc(to_date('27-OCT-92', 'DD-MON-RR'), 'YEAR'), 'DD-MON-YY') "New Year",
       to_char(round(to_date('27-OCT-00', 'DD-MON-RR'), 'YEAR'), 'DD-MON-YY') "Rounded" from dual;
select to_char(trunc(to_date('2021-01-02', 'YYYY-MM-DD'), 'IYYY'), 'YYYY-MM-DD') iso_start from dual;
select trunc(sysdate, 'XYZ') from dual;
select to_char(next_day(to_date('2024-08-15', 'YYYY-MM-DD'), 'MONDAY'), 'YYYY-MM-DD DY') monday,
       to_char(next_day(to_date('2024-08-15', 'YYYY-MM-DD'), 'thu'), 'YYYY-MM-DD DY') thursday from dual;
select next_day(sysdate, 'FUNDAY') from dual;
select bitand(6, 3) a, bitand(12, 10) b, nvl2(bitand(null, 1), 'not null', 'null') c from dual;
select soundex('SMITH') s1, soundex('SMYTHE') s2, soundex('Ashcraft') s3, soundex('Tymczak') s4, soundex('Pfister') s5 from dual;
select asciistr('AB' || unistr('\00C4') || 'CDE') a, unistr('abc\00e5\00f1\00f6') u from dual;
select unistr('bad\12') from dual;
select nvl2(greatest(1, null, 3), 'not null', 'null') g, least('b', 'a') l, nvl2(nullif(1, 1), 'not null', 'null') n,
       coalesce(null, null, 'x') c from dual;
set serveroutput on
begin
  dbms_output.put_line(to_char(trunc(to_date('2024-08-15 14:30', 'YYYY-MM-DD HH24:MI'), 'IW'), 'YYYY-MM-DD'));
  dbms_output.put_line(to_char(round(to_date('2024-08-15 14:30', 'YYYY-MM-DD HH24:MI'), 'Q'), 'YYYY-MM-DD'));
  dbms_output.put_line(bitand(5, 4) || ' ' || soundex('Robert') || ' ' || asciistr('é'));
end;
/
drop table gt_fmt;
