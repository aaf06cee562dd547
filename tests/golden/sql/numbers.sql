-- NUMBER keeps all of its 38 digits through tables, comparisons, ORDER BY,
-- indexes, aggregates and PL/SQL; neighbours a double cannot tell apart stay
-- apart.
create table gt_num (id number(2), n number, m number(38,2));
create unique index gt_num_n on gt_num (n);
insert into gt_num (id, n) values (1, 12345678901234567890123456789012345678);
insert into gt_num (id, n) values (2, 12345678901234567890123456789012345677);
insert into gt_num (id, n) values (3, -98765432109876543210987654321098765432);
insert into gt_num (id, n) values (4, .1234567890123456789012345678901234567);
insert into gt_num (id, n) values (5, 99999999999999999999999999999999999999);
insert into gt_num (id, n) values (6, 0.1);
insert into gt_num (id, n) values (7, 0.2);
insert into gt_num (id, n) values (8, -.0000000000000000000000000000000000001);
insert into gt_num (id, n) values (9, 12345678901234567890123456789012345678);
select id, n from gt_num order by n;
select id from gt_num where n = 12345678901234567890123456789012345678;
select id from gt_num where n > 12345678901234567890123456789012345677 order by id;
select id from gt_num where n between 0.1 and 0.2 order by id;
select n - 12345678901234567890123456789012345677 diff from gt_num where id = 1;
select sum(n) from gt_num where id in (1, 2);
select sum(n) from gt_num where id in (6, 7);
select avg(n), min(n), max(n) from gt_num where id in (6, 7);
select min(n), max(n), count(distinct n) from gt_num;
select id, sum(n) over (order by id) running from gt_num where id in (4, 6, 7) order by id;
select n * 1 - n zero, n + 0 same from gt_num where id = 4;
select to_char(n) from gt_num where id = 3;
update gt_num set m = 123456789012345678901234567890123456.785 where id = 1;
update gt_num set m = n where id = 4;
select id, m from gt_num where m is not null order by id;
update gt_num set m = 1234567890123456789012345678901234567 where id = 2;
select count(*) from gt_num group by n having count(*) > 1;
set serveroutput on
declare
  v number;
begin
  select n into v from gt_num where id = 1;
  dbms_output.put_line(v);
  v := v + 1;
  update gt_num set n = v where id = 1;
  select n into v from gt_num where id = 1;
  dbms_output.put_line(v);
  select count(*) into v from gt_num where n = 12345678901234567890123456789012345679;
  dbms_output.put_line(v);
end;
/
select n from gt_num where n like '1234%' order by n;
select count(*) from gt_num where n = '0.1';
drop table gt_num;
