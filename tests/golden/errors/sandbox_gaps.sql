-- An unknown column in an INSERT list is ORA-00904, and NUMBER division
-- keeps Oracle's 40 significant digits.
create table gt_gap (a number);
insert into gt_gap (zz) values (1);
select 2/3 third from dual;
drop table gt_gap;
