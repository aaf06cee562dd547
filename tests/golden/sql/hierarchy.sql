-- Hierarchical queries and recursive WITH over the demo's EMP rows.
select level, lpad(' ', 2 * (level - 1)) || ename name, sys_connect_by_path(ename, '/') path,
       connect_by_root ename root, connect_by_isleaf leaf
  from emp start with mgr is null connect by prior empno = mgr order siblings by ename;
select level n from dual connect by level <= 4;
select empno, ename from emp e where level = 3 start with e.mgr is null connect by prior e.empno = e.mgr order by empno;
select count(*) from emp start with ename = 'JONES' connect by prior empno = mgr;
select ename, level from emp connect by mgr = prior empno start with empno = 7566 order by level, ename;
with t (n) as (select 1 from dual union all select n + 1 from t where n < 5) select n from t;
with chain (empno, ename, lvl) as (
  select empno, ename, 1 from emp where mgr is null
  union all
  select e.empno, e.ename, c.lvl + 1 from emp e join chain c on e.mgr = c.empno)
select lvl, count(*) from chain group by lvl order by lvl;
-- A loop in the data: ORA-01436, unless NOCYCLE.
update emp set mgr = 7369 where empno = 7839;
select count(*) from emp start with ename = 'KING' connect by prior empno = mgr;
select count(*) from emp start with ename = 'KING' connect by nocycle prior empno = mgr;
rollback;
select count(*) from emp e, dept d start with e.mgr is null connect by prior e.empno = e.mgr;
