-- Synonyms: private and public, in queries and DML, replaced and dropped,
-- listed in ALL_SYNONYMS and ALL_OBJECTS.
create synonym e for emp;
select count(*) from e;
create public synonym staff for demo.emp;
create user scott identified by tiger;
connect scott/tiger@sandbox
select count(*) from staff;
select ename from staff where empno = 7839;
connect demo/demo@sandbox
insert into e (empno, ename) values (9999, 'SYN');
select count(*) from emp;
rollback;
create synonym e for dept;
create or replace synonym e for dept;
select count(*) from e;
select synonym_name, table_owner, table_name from all_synonyms order by 1;
select object_type, owner from all_objects where object_name in ('E', 'STAFF') order by 1, 2;
drop synonym e;
drop synonym e;
drop public synonym staff;
drop public synonym staff;
create synonym emp for dept;
