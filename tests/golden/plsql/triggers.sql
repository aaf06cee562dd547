-- DML triggers: BEFORE row triggers setting :NEW (the key from a sequence),
-- UPDATE OF with WHEN and :OLD, the firing order of statement and row
-- triggers, INSERTING / UPDATING / DELETING, an audit trail written by an
-- AFTER row trigger, RAISE_APPLICATION_ERROR undoing the whole statement
-- (and nothing before it), firing from blocks and stored procedures,
-- ENABLE / DISABLE / DROP, and the errors of bad triggers.
set serveroutput on
create table tr_emp (id number primary key, name varchar2(20) not null, sal number(8,2),
                     changes number default 0);
create table tr_audit (seq number, action varchar2(10), emp_id number, old_sal number, new_sal number);
create sequence tr_emp_seq;
create sequence tr_audit_seq;

create or replace trigger tr_emp_bi
before insert on tr_emp
for each row
begin
  if :new.id is null then
    :new.id := tr_emp_seq.nextval;
  end if;
  :new.name := upper(:new.name);
end;
/
insert into tr_emp (name, sal) values ('smith', 800);
insert into tr_emp (id, name, sal) values (100, 'allen', 1600);
insert into tr_emp (name, sal) select 'ward', 1250 from dual;
select id, name, sal, changes from tr_emp order by id;

-- :OLD and :NEW, UPDATE OF a column, WHEN without colons
create or replace trigger tr_emp_bu
before update of sal on tr_emp
for each row
when (new.sal > old.sal)
begin
  :new.changes := :old.changes + 1;
end;
/
update tr_emp set sal = sal + 100;
update tr_emp set sal = sal - 1000 where id = 100;
update tr_emp set name = 'Ward' where name = 'WARD';
select id, name, sal, changes from tr_emp order by id;

-- the audit trail: INSERTING / UPDATING / DELETING in one AFTER row trigger
create or replace trigger tr_emp_audit
after insert or update or delete on tr_emp
for each row
declare
  v_action varchar2(10);
begin
  if inserting then
    v_action := 'INSERT';
  elsif updating('SAL') then
    v_action := 'UPD SAL';
  elsif updating then
    v_action := 'UPDATE';
  else
    v_action := 'DELETE';
  end if;
  insert into tr_audit values (tr_audit_seq.nextval, v_action, nvl(:new.id, :old.id), :old.sal, :new.sal);
end;
/
insert into tr_emp (name, sal) values ('jones', 2975);
update tr_emp set sal = 3000 where name = 'JONES';
update tr_emp set name = 'Jones' where name = 'JONES';
delete from tr_emp where name = 'Jones';
select seq, action, emp_id, old_sal, new_sal from tr_audit order by seq;

-- firing order: statement triggers around the row triggers, for each row
create table tr_order (n number);
insert into tr_order values (1);
insert into tr_order values (2);
create or replace trigger tr_order_bs before update on tr_order
begin dbms_output.put_line('before statement'); end;
/
create or replace trigger tr_order_br before update on tr_order for each row
begin dbms_output.put_line('before row ' || :old.n); end;
/
create or replace trigger tr_order_ar after update on tr_order for each row
begin dbms_output.put_line('after row ' || :new.n); end;
/
create or replace trigger tr_order_as after update on tr_order
begin dbms_output.put_line('after statement'); end;
/
update tr_order set n = n * 10;
update tr_order set n = 0 where 1 = 2;

-- an error in a trigger undoes its statement, not the transaction before it
create or replace trigger tr_emp_bd
before delete on tr_emp
for each row
when (old.sal >= 1000)
begin
  raise_application_error(-20001, 'cannot delete ' || :old.name);
end;
/
delete from tr_audit;
insert into tr_emp (name, sal) values ('king', 500);
delete from tr_emp;
select name from tr_emp order by id;
select count(*) from tr_audit;
rollback;
select name from tr_emp order by id;

-- fired from an anonymous block and from a stored procedure alike
create or replace procedure tr_raise(p_pct number) is
begin
  update tr_emp set sal = sal * (1 + p_pct / 100);
  dbms_output.put_line('raised ' || sql%rowcount);
end;
/
begin
  tr_raise(10);
  delete from tr_emp where sal < 1000;
  dbms_output.put_line('deleted ' || sql%rowcount);
exception
  when others then
    dbms_output.put_line(sqlerrm);
end;
/
select id, name, sal, changes from tr_emp order by id;
begin
  delete from tr_emp where name = 'Ward';
exception
  when others then
    dbms_output.put_line('caught ' || sqlcode);
end;
/

-- ENABLE / DISABLE / DROP
alter trigger tr_emp_bd disable;
delete from tr_emp where name = 'Ward';
select action, emp_id, old_sal from tr_audit where action = 'DELETE';
alter trigger tr_emp_bd enable;
select object_name, status from user_objects where object_type = 'TRIGGER' and object_name like 'TR_EMP%' order by 1;
drop trigger tr_emp_bd;
drop trigger tr_emp_bd;
alter trigger tr_missing enable;

-- compile errors count lines from the body's DECLARE or BEGIN
create or replace trigger tr_bad
before insert on tr_order
for each row
declare
  v number;
begin
  v := :new.missing;
end;
/
show errors trigger tr_bad
select type, line, position from user_errors where name = 'TR_BAD';
insert into tr_order values (3);
-- a run-time error: its line, then the trigger
create or replace trigger tr_bad
before insert on tr_order
for each row
declare
  v number := 0;
begin
  :new.n := 1 / v;
end;
/
insert into tr_order values (3);
drop trigger tr_bad;

-- REFERENCING names, and a trigger that calls a procedure
create or replace procedure tr_note(p_text varchar2) is
begin
  dbms_output.put_line('note: ' || p_text);
end;
/
create or replace trigger tr_order_ref
before insert on tr_order
referencing new as nw old as od
for each row
begin
  :nw.n := nvl(:nw.n, -1);
  tr_note('inserting ' || :nw.n || ' old ' || nvl(to_char(:od.n), 'null'));
end;
/
insert into tr_order values (null);
select n from tr_order order by n;

-- what Oracle refuses outright
create or replace trigger tr_x after insert on tr_order for each row
begin :new.n := 1; end;
/
create or replace trigger tr_x after insert on tr_order
begin dbms_output.put_line(:new.n); end;
/
create or replace trigger tr_x before insert on tr_order when (1 = 1)
begin null; end;
/
create or replace trigger tr_x before insert on no_such_table
begin null; end;
/
create or replace trigger tr_x instead of insert on tr_order
begin null; end;
/
create or replace trigger tr_x before update of nope on tr_order
begin null; end;
/

-- a trigger may not end the statement's transaction; an autonomous one
-- commits its own work, which outlives the caller's rollback
create table tr_at (n number);
create or replace trigger tr_at_commit before insert on tr_at for each row
begin
  commit;
end;
/
insert into tr_at values (1);
drop trigger tr_at_commit;
create or replace trigger tr_at_log before insert on tr_at for each row
declare
  pragma autonomous_transaction;
begin
  insert into tr_audit (seq, action, emp_id) values (0, 'AUTON', :new.n);
  commit;
end;
/
insert into tr_at values (2);
rollback;
select count(*) from tr_at;
select action, emp_id from tr_audit where action = 'AUTON';
