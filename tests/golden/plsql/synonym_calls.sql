-- Procedures, functions and packages called through synonyms: the owner's
-- own synonym first, a public one otherwise; a synonym chain that loops is
-- ORA-01775.
set serveroutput on
create or replace procedure greet(p_name varchar2) is
begin
  dbms_output.put_line('hello ' || p_name);
end;
/
create or replace function twice(n number) return number is
begin
  return n * 2;
end;
/
create or replace package counter is
  function next_value return number;
end;
/
create or replace package body counter is
  v number := 0;
  function next_value return number is
  begin
    v := v + 1;
    return v;
  end;
end;
/
create synonym hi for greet;
create synonym dbl for demo.twice;
create public synonym ctr for demo.counter;
create synonym hi2 for hi;
begin
  hi('synonym');
  hi2('chain');
  dbms_output.put_line(dbl(21));
  dbms_output.put_line(ctr.next_value || ' ' || ctr.next_value);
end;
/
create user scott identified by tiger;
connect scott/tiger@sandbox
set serveroutput on
begin
  dbms_output.put_line(ctr.next_value);
end;
/
connect demo/demo@sandbox
set serveroutput on
create synonym loop_a for loop_b;
create synonym loop_b for loop_a;
begin
  loop_a;
end;
/
drop synonym hi;
begin
  hi2('gone');
end;
/
drop synonym hi2;
drop synonym dbl;
drop synonym loop_a;
drop synonym loop_b;
drop public synonym ctr;
