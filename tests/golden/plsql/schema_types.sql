-- Schema-level collection types: CREATE [OR REPLACE] TYPE ... AS TABLE OF /
-- VARRAY / VARYING ARRAY, their dictionary rows, their use from PL/SQL
-- (constructors, methods, parameters and results, MULTISET, BULK COLLECT),
-- TABLE(collection) in SQL, dependents invalidated by CREATE OR REPLACE and
-- DROP TYPE, and ORA-02303 for a type other types are built on.
set serveroutput on
create or replace type num_tab as table of number;
/
create type name_list is varray(3) of varchar2(10) not null;
/
create type day_list as varying array(2) of date;
/
create type num_grid as table of num_tab;
/
create type bad_tab as table of no_such_type;
/
select object_name, object_type, status from user_objects where object_type = 'TYPE' order by object_name;
select name, type, line, text from user_source where type = 'TYPE' order by name, line;
select name, type, line, position, text from user_errors where name = 'BAD_TAB' order by line, position;
create type num_tab as table of integer;
/
declare
  v num_tab := num_tab(10, 20, 30);
  n name_list := name_list('a', 'b');
  g num_grid := num_grid(num_tab(1), num_tab(2, 3));
  row2 num_tab;
  d day_list := day_list(date '2024-01-05');
begin
  v.extend;
  v(v.last) := 40;
  v.delete(2);
  dbms_output.put_line('count ' || v.count || ' first ' || v.first || ' last ' || v.last || ' next ' || v.next(1));
  dbms_output.put_line('limit ' || n.limit || ' count ' || n.count || ' ' || n(2));
  row2 := g(2);
  dbms_output.put_line('grid ' || g.count || ' ' || g(2).count || ' ' || row2(2));
  dbms_output.put_line('day ' || to_char(d(1), 'YYYY-MM-DD'));
  n.extend(2);
exception
  when others then
    dbms_output.put_line(sqlerrm);
end;
/
create or replace function evens(n number) return num_tab is
  r num_tab := num_tab();
begin
  for i in 1 .. n loop
    r.extend;
    r(r.last) := i * 2;
  end loop;
  return r;
end;
/
create or replace procedure show_all(p in num_tab) is
begin
  for i in 1 .. p.count loop
    dbms_output.put_line(i || ': ' || p(i));
  end loop;
end;
/
select object_name, argument_name, position, data_level, data_type, in_out, type_owner, type_name, type_subname
  from user_arguments where object_name in ('EVENS', 'SHOW_ALL') and data_level = 0 order by object_name, sequence;
select name, type, referenced_owner, referenced_name, referenced_type from user_dependencies
  where name in ('EVENS', 'SHOW_ALL', 'NUM_GRID') and referenced_owner = 'DEMO' order by name, referenced_name;
create synonym nums for num_tab;
declare
  a nums := nums(1, 2, 3);
  b demo.num_tab := evens(2);
  c num_tab;
begin
  c := a multiset union distinct b;
  show_all(c);
  if 4 member of c and b submultiset of c then
    dbms_output.put_line('4 is a member');
  end if;
  select empno bulk collect into c from emp where deptno = 10 order by empno;
  show_all(c);
end;
/
declare
  ids num_tab := num_tab(7782, 7839, 7900);
  total number := 0;
begin
  for r in (select e.ename, t.column_value id from emp e join table(ids) t on e.empno = t.column_value order by 2) loop
    dbms_output.put_line(r.id || ' ' || r.ename);
  end loop;
  select count(*) into total from emp where empno in (select column_value from table(ids));
  dbms_output.put_line('in ' || total);
  for r in (select column_value v from table(evens(3)) where column_value > 2) loop
    total := total + r.v;
  end loop;
  dbms_output.put_line('total ' || total);
end;
/
select * from table(evens(3));
select column_value from table(num_tab(5, 6)) order by 1 desc;
select object_name, status from user_objects where object_name in ('EVENS', 'SHOW_ALL') order by 1;
create or replace type num_tab as table of number;
/
create or replace type num_tab force as table of number(5);
/
select object_name, status from user_objects where object_name in ('EVENS', 'SHOW_ALL', 'NUM_GRID') order by 1;
exec show_all(evens(2))
select object_name, status from user_objects where object_name in ('EVENS', 'SHOW_ALL', 'NUM_GRID') order by 1;
drop type num_tab;
drop type num_grid;
drop type num_tab;
select object_name, status from user_objects where object_name in ('EVENS', 'SHOW_ALL', 'NUM_TAB') order by 1;
exec show_all(null)
drop type no_such_type;
declare
  type local_tab is table of number;
  v local_tab := local_tab(1, 2);
  n number;
begin
  select count(*) into n from table(v);
end;
/
