-- MERGE (update the matched, insert the rest) and multitable INSERT ALL / FIRST.
create table gt_bonus (empno number primary key, bonus number);
insert into gt_bonus values (7839, 100);
insert into gt_bonus values (7902, 50);
merge into gt_bonus b using (select empno, sal from emp where deptno = 20 or empno = 7839) e on (b.empno = e.empno)
  when matched then update set b.bonus = b.bonus + e.sal / 100
  when not matched then insert (empno, bonus) values (e.empno, e.sal / 10) where e.sal > 1000;
select empno, bonus from gt_bonus order by empno;
create table gt_low (ename varchar2(10), sal number);
create table gt_high (ename varchar2(10), sal number);
insert all when sal < 1500 then into gt_low values (ename, sal) when sal >= 2900 then into gt_high (ename, sal) values (ename, sal) select ename, sal from emp;
insert first when sal < 1000 then into gt_low values (ename, sal) when sal < 2000 then into gt_high values (ename, sal) else into gt_high values (ename, 0) select ename, sal from emp where deptno = 30;
select 'low' t, ename, sal from gt_low union all select 'high', ename, sal from gt_high order by 1, 2, 3;
insert all into gt_low (ename) values ('X') into gt_low (ename) values ('Y') select * from dual;
select count(*) from gt_low;
-- DELETE WHERE removes updated rows (counted once, as updated); a source row
-- whose target row it removes is not inserted, an inserted row not deleted.
merge into gt_bonus b using (select empno, sal from emp where deptno = 20) e on (b.empno = e.empno)
  when matched then update set b.bonus = 0 where e.sal >= 3000 delete where b.bonus = 0
  when not matched then insert (empno, bonus) values (e.empno, 0);
select empno, bonus from gt_bonus order by empno;
set serveroutput on
begin
  merge into gt_bonus b using (select empno, sal from emp where deptno = 10) e on (b.empno = e.empno)
    when matched then update set b.bonus = b.bonus + 1
    when not matched then insert (empno, bonus) values (e.empno, 1);
  dbms_output.put_line(sql%rowcount || ' rows merged');
end;
/
select empno, bonus from gt_bonus where empno in (7782, 7839, 7934) order by empno;
drop table gt_bonus;
drop table gt_low;
drop table gt_high;
