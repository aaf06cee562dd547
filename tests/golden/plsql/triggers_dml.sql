-- What a statement's triggers and functions may see while its rows change
-- (the mutating-table rule), MERGE and INSERT ALL firing the triggers of
-- the rows they insert, update and delete, UPDATE SET (a, b) = (subquery)
-- on a table with triggers, a failed statement undoing itself only, and
-- USER_TRIGGERS.
set serveroutput on
create table td_emp (id number, name varchar2(20), sal number);
create table td_log (seq number, what varchar2(40));
create sequence td_seq;
insert into td_emp values (1, 'SMITH', 800);
insert into td_emp values (2, 'ALLEN', 1600);
commit;

-- a row trigger may not read its own table while the rows change
create or replace trigger td_emp_max
before update of sal on td_emp
for each row
declare
  v_max number;
begin
  select max(sal) into v_max from td_emp;
  if :new.sal > 2 * v_max then
    raise_application_error(-20001, 'raise too big');
  end if;
end;
/
update td_emp set sal = sal + 100 where id = 1;
select id, name, sal from td_emp order by id;
-- ... except for a single-row INSERT ... VALUES
create or replace trigger td_emp_count
before insert on td_emp
for each row
declare
  v_count number;
begin
  select count(*) into v_count from td_emp;
  dbms_output.put_line('rows before: ' || v_count);
end;
/
insert into td_emp values (3, 'WARD', 1250);
insert into td_emp select 4, 'JONES', 2975 from dual;
drop trigger td_emp_max;
drop trigger td_emp_count;
-- statement triggers see the table whole
create or replace trigger td_emp_total
after update on td_emp
declare
  v_total number;
begin
  select sum(sal) into v_total from td_emp;
  dbms_output.put_line('total now ' || v_total);
end;
/
update td_emp set sal = sal + 1;
drop trigger td_emp_total;

-- a function the statement calls may not read the table it changes
create or replace function td_avg_sal return number is
  v number;
begin
  select round(avg(sal)) into v from td_emp;
  return v;
end;
/
update td_emp set sal = td_avg_sal() where id = 1;
insert into td_emp values (5, 'MARTIN', td_avg_sal());
select id, name, sal from td_emp order by id;
rollback;

-- MERGE fires the row triggers of what it does to each row
create or replace trigger td_emp_log
after insert or update or delete on td_emp
for each row
declare
  v_what varchar2(40);
begin
  if inserting then
    v_what := 'insert ' || :new.name;
  elsif updating then
    v_what := 'update ' || :old.name || ' ' || :old.sal || ' -> ' || :new.sal;
  else
    v_what := 'delete ' || :old.name;
  end if;
  insert into td_log values (td_seq.nextval, v_what);
end;
/
create table td_new (id number, name varchar2(20), sal number);
insert into td_new values (1, 'SMITH', 900);
insert into td_new values (9, 'KING', 5000);
merge into td_emp e
using td_new n on (e.id = n.id)
when matched then update set e.sal = n.sal
when not matched then insert (id, name, sal) values (n.id, n.name, n.sal);
select what from td_log order by what;
select id, name, sal from td_emp order by id;
-- its DELETE clause fires the DELETE triggers of the rows it removes
delete from td_log;
merge into td_emp e
using td_new n on (e.id = n.id)
when matched then update set e.sal = n.sal + 1 delete where e.id = 9;
select what from td_log order by what;

-- INSERT ALL fires the INSERT triggers of each table it writes
delete from td_log;
insert all
  into td_emp (id, name, sal) values (id, name, sal)
  into td_new (id, name, sal) values (id + 100, name, sal)
select 20 id, 'CLARK' name, 2450 sal from dual;
select what from td_log order by what;

-- UPDATE SET (columns) = (subquery) fires the UPDATE triggers
delete from td_log;
update td_emp e set (name, sal) = (select lower(n.name), n.sal * 2 from td_new n where n.id = e.id)
where e.id = 1;
select what from td_log order by what;
select id, name, sal from td_emp order by id;
commit;

-- a statement that fails after changing rows undoes them, and only them
insert into td_log values (0, 'before');
declare
  v_sal number;
begin
  update td_emp set sal = sal + 1000 returning sal into v_sal;
exception
  when too_many_rows then
    dbms_output.put_line('too many rows');
end;
/
select id, sal from td_emp order by id;
select what from td_log where seq = 0;
rollback;

-- MERGE with a source row matching a target row twice
insert into td_new values (1, 'SMITH', 950);
merge into td_emp e using td_new n on (e.id = n.id)
when matched then update set e.sal = n.sal;
-- and updating a column of the ON condition
merge into td_emp e using (select id as new_id from td_new) n on (id = n.new_id)
when matched then update set id = n.new_id;
-- text that spells no number, compared with a NUMBER column
select count(*) from td_emp where sal > 'abc';

-- the triggers in the dictionary
create or replace trigger td_emp_check
before insert or update of sal on td_emp
for each row
when (new.sal < 0)
begin
  :new.sal := 0;
end;
/
alter trigger td_emp_log disable;
select trigger_name, trigger_type, triggering_event, table_name, when_clause, status
from user_triggers order by trigger_name;
select trigger_body from user_triggers where trigger_name = 'TD_EMP_CHECK';
select referencing_names, action_type, base_object_type from all_triggers where trigger_name = 'TD_EMP_CHECK';
drop table td_emp;
select count(*) from user_triggers;
