-- Constraints: each error names its column or constraint as Oracle does;
-- foreign keys refuse, cascade or set NULL; the dictionary lists them.
create table gt_dept (
  deptno number(2) constraint gt_dept_pk primary key,
  dname  varchar2(10) not null,
  loc    varchar2(8 byte),
  constraint gt_dept_uk unique (dname)
);
create table gt_emp (
  empno  number(4) primary key,
  ename  varchar2(10) constraint gt_emp_name_nn not null,
  sal    number(7,2) constraint gt_emp_sal_ck check (sal > 0),
  bonus  number check (bonus < 1000),
  deptno number(2) constraint gt_emp_dept_fk references gt_dept (deptno) on delete cascade,
  mgr    number(4) references gt_emp on delete set null
);
insert into gt_dept values (10, 'ACCOUNTING', 'NEW YORK');
insert into gt_dept values (20, 'RESEARCH', 'DALLAS');
insert into gt_dept values (10, 'SALES', 'CHICAGO');
insert into gt_dept values (30, 'RESEARCH', 'BOSTON');
insert into gt_dept values (null, 'SALES', 'CHICAGO');
insert into gt_dept (deptno, loc) values (40, 'BOSTON');
update gt_dept set dname = null where deptno = 10;
-- VARCHAR2(8 BYTE) counts bytes, VARCHAR2(10) characters (the sandbox's
-- NLS_LENGTH_SEMANTICS is CHAR).
insert into gt_dept values (50, 'OPERATIONS1', 'BOSTON');
insert into gt_dept values (60, '부산광역시', 'BUSAN');
insert into gt_dept values (70, 'SEOUL', '서울');
insert into gt_dept values (80, 'INCHEON', '인천시청');
insert into gt_emp values (1, 'KING', 5000, null, 10, null);
insert into gt_emp values (2, 'JONES', 2975, null, 20, 1);
insert into gt_emp values (3, 'SCOTT', 3000, 100, 20, 2);
insert into gt_emp values (4, 'ADAMS', -1, null, 20, 3);
insert into gt_emp values (5, 'FORD', 3000, 5000, 20, 2);
insert into gt_emp values (6, 'MILLER', 1300, null, 99, null);
insert into gt_emp values (7, 'SMITH', 800, null, null, 42);
insert into gt_emp values (8, 'WARD', null, null, null, null);
update gt_emp set deptno = 99 where empno = 3;
update gt_dept set deptno = 21 where deptno = 20;
drop table gt_dept;
truncate table gt_dept;
select constraint_name, constraint_type, search_condition_vc, r_constraint_name, delete_rule, generated
  from user_constraints where table_name = 'GT_EMP' order by constraint_type, search_condition_vc;
select c.constraint_name, c.column_name, c.position
  from user_cons_columns c join user_constraints k on k.constraint_name = c.constraint_name
 where c.table_name = 'GT_DEPT' order by k.constraint_type, c.constraint_name;
-- ON DELETE SET NULL, then ON DELETE CASCADE.
delete from gt_emp where empno = 2;
select empno, mgr, deptno from gt_emp order by empno;
delete from gt_dept where deptno = 20;
select empno, ename, deptno from gt_emp order by empno;
create unique index gt_dept_loc_ix on gt_dept (loc);
insert into gt_dept values (90, 'SALES', 'NEW YORK');
-- A tree that deletes itself down from a node.
create table gt_tree (id number constraint gt_tree_pk primary key,
                      parent number constraint gt_tree_up references gt_tree on delete cascade);
insert into gt_tree values (1, null);
insert into gt_tree values (2, 1);
insert into gt_tree values (3, 2);
insert into gt_tree values (4, 1);
insert into gt_tree values (5, null);
insert into gt_tree values (6, 6);
delete from gt_tree where id = 1;
select id, parent from gt_tree order by id;
-- Names are the schema's: a second constraint of that name is refused.
create table gt_other (x number constraint gt_tree_pk primary key);
create table gt_bad (x number references gt_nowhere);
create table gt_bad (x number references gt_tree (parent));
create table gt_bad (x number, constraint gt_bad_pk primary key (y));
drop table gt_dept cascade constraints;
select count(*) from user_constraints where table_name like 'GT%';
drop table gt_emp;
drop table gt_tree;
select count(*) from user_constraints where table_name like 'GT%';
