-- PRAGMA AUTONOMOUS_TRANSACTION: the error-logging pattern (the log row
-- outlives the caller's rollback), ROLLBACK inside touching only the
-- autonomous work, ORA-06519 for changes left pending, an autonomous
-- anonymous block, and PLS-00710 where the pragma may not stand.
set serveroutput on
create table err_log (id number, msg varchar2(200));
create table work_t (n number);
create or replace procedure log_error(p_msg varchar2) is
  pragma autonomous_transaction;
begin
  insert into err_log values ((select count(*) + 1 from err_log), p_msg);
  commit;
end;
/
begin
  insert into work_t values (1);
  log_error('first');
  rollback;
end;
/
select count(*) from work_t;
select id, msg from err_log;
begin
  insert into work_t values (2);
  insert into work_t values (3);
  begin
    raise_application_error(-20001, 'boom');
  exception
    when others then
      log_error(sqlerrm);
      rollback;
  end;
end;
/
select count(*) from work_t;
select id, msg from err_log order by id;
create or replace procedure forget is
  pragma autonomous_transaction;
begin
  insert into err_log values (99, 'never committed');
end;
/
begin
  forget;
end;
/
select count(*) from err_log where id = 99;
create or replace function undo_and_count return number is
  pragma autonomous_transaction;
  n number;
begin
  insert into err_log values (100, 'rolled back');
  rollback;
  select count(*) into n from err_log;
  return n;
end;
/
insert into work_t values (4);
begin
  dbms_output.put_line('count ' || undo_and_count);
end;
/
commit;
select count(*) from work_t;
select count(*) from err_log;
begin
  log_error('alone');
end;
/
rollback;
insert into work_t values (5);
exec log_error('kept with the caller''s work')
commit;
select n from work_t order by n;
select id, msg from err_log order by id;
declare
  pragma autonomous_transaction;
begin
  insert into work_t values (6);
  commit;
end;
/
rollback;
select count(*) from work_t where n = 6;
create or replace package pk is
  procedure p;
end;
/
create or replace package body pk is
  pragma autonomous_transaction;
  procedure p is begin null; end;
end;
/
show errors
