-- LISTAGG and window functions over the demo's EMP rows.
select deptno, listagg(ename, ',') within group (order by ename) names from emp group by deptno order by deptno;
select listagg(ename, '; ') within group (order by sal desc, ename) by_pay from emp where deptno = 30;
select listagg(comm, '+') within group (order by comm nulls first) comms from emp;
select ename, sal, lag(sal) over (order by sal) prev, lead(sal, 1, 0) over (order by sal) next_sal
  from emp where deptno = 10 order by sal desc;
select ename, sal, first_value(ename) over (order by sal desc, ename) top,
       last_value(ename) over (order by sal desc, ename rows between unbounded preceding and unbounded following) bottom,
       ntile(2) over (order by sal) half, dense_rank() over (order by sal desc) dr
  from emp where deptno = 20 order by sal desc, ename;
select ename, sum(sal) over (order by empno rows between 1 preceding and 1 following) near
  from emp where deptno = 10 order by empno;
select deptno, ename, row_number() over (partition by deptno order by sal desc, ename) rn
  from emp where deptno in (10, 30) order by deptno, rn;
select min(sal) keep (dense_rank first order by hiredate) from emp;
