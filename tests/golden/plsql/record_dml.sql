-- Records in DML (INSERT ... VALUES rec, UPDATE ... SET ROW = rec,
-- RETURNING ... INTO rec), WHERE CURRENT OF a FOR UPDATE cursor,
-- RETURNING ... BULK COLLECT INTO, and dynamic SQL: RETURNING INTO,
-- positional USING with a repeated placeholder, DDL that creates units.
set serveroutput on
create table rd_emp (id number, name varchar2(20), sal number(8,2));
insert into rd_emp values (1, 'SMITH', 800);
insert into rd_emp values (2, 'ALLEN', 1600);
declare
  r rd_emp%rowtype;
begin
  r.id := 3;
  r.name := 'WARD';
  r.sal := 1250;
  insert into rd_emp values r;
  dbms_output.put_line('inserted ' || sql%rowcount);
  r.id := 2;
  r.name := 'ALLEN2';
  r.sal := 1700;
  update rd_emp set row = r where id = 2;
  dbms_output.put_line('updated ' || sql%rowcount);
  update rd_emp set sal = sal + 1 where id = 1 returning id, name, sal into r;
  dbms_output.put_line('returned ' || r.id || ' ' || r.name || ' ' || r.sal);
end;
/
select id, name, sal from rd_emp order by id;

-- RETURNING into a record from more than one row, and into nothing found
declare
  r rd_emp%rowtype;
begin
  update rd_emp set sal = sal where id = 99 returning id, name, sal into r;
  dbms_output.put_line('none: ' || sql%rowcount || ' ' || nvl(to_char(r.id), 'null'));
  update rd_emp set sal = sal returning id, name, sal into r;
exception
  when too_many_rows then
    dbms_output.put_line('too many rows: ' || sqlcode);
end;
/

-- RETURNING ... BULK COLLECT INTO
declare
  type num_tab is table of number;
  type name_tab is table of varchar2(20);
  ids num_tab;
  names name_tab;
begin
  update rd_emp set sal = sal * 2 where sal < 2000 returning id, name bulk collect into ids, names;
  dbms_output.put_line('bulk ' || ids.count || ' rows, sql%rowcount ' || sql%rowcount);
  for i in 1 .. ids.count loop
    dbms_output.put_line('  ' || ids(i) || ' ' || names(i));
  end loop;
  delete from rd_emp where id = 99 returning id bulk collect into ids;
  dbms_output.put_line('bulk none ' || ids.count);
end;
/

-- WHERE CURRENT OF: the row the cursor fetched last
declare
  cursor c is select id, sal from rd_emp order by id for update;
  v_id number;
  v_sal number;
begin
  for r in c loop
    update rd_emp set sal = r.sal + r.id where current of c;
  end loop;
  open c;
  fetch c into v_id, v_sal;
  fetch c into v_id, v_sal;
  delete from rd_emp where current of c;
  dbms_output.put_line('deleted id ' || v_id || ': ' || sql%rowcount);
  close c;
end;
/
select id, name, sal from rd_emp order by id;
declare
  cursor c is select id from rd_emp;
begin
  for r in c loop
    update rd_emp set sal = 0 where current of c;
  end loop;
end;
/
declare
  cursor c is select id from rd_emp for update;
begin
  update rd_emp set sal = 0 where current of c;
exception
  when invalid_cursor then
    dbms_output.put_line('closed cursor: ' || sqlcode);
end;
/

-- dynamic SQL: RETURNING INTO, and a placeholder named twice binds twice
declare
  v_sal number;
  n number;
begin
  execute immediate 'update rd_emp set sal = sal + :amt where id = :id returning sal into :out'
    using 100, 1 returning into v_sal;
  dbms_output.put_line('dynamic returning ' || v_sal || ', ' || sql%rowcount);
  execute immediate 'select count(*) from rd_emp where sal > :x or id = :x' into n using 2000, 1;
  dbms_output.put_line('repeated placeholder ' || n);
  execute immediate 'select count(*) from rd_emp where sal > :x or id = :x' into n using 2000;
exception
  when others then
    dbms_output.put_line(sqlerrm);
end;
/

-- DDL through EXECUTE IMMEDIATE creates units as CREATE does
begin
  execute immediate 'create or replace procedure rd_ok is begin null; end;';
  execute immediate 'create or replace procedure rd_bad is begin undeclared := 1; end;';
exception
  when others then
    dbms_output.put_line(sqlerrm);
end;
/
select object_name, object_type, status from user_objects where object_name like 'RD\_%' escape '\' order by 1;
select name, line, position, text from user_errors where name = 'RD_BAD' order by sequence;
