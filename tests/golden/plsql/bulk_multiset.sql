-- FORALL ... SAVE EXCEPTIONS (ORA-24381 once every row was tried, the failed
-- ones in SQL%BULK_EXCEPTIONS), SQL%BULK_ROWCOUNT, and the nested table
-- conditions and MULTISET operators.
set serveroutput on
create table b_t (id number primary key, name varchar2(5) not null);
declare
  type num_tab is table of number;
  type name_tab is table of varchar2(20);
  ids num_tab := num_tab(1, 2, 3, 4, 5);
  names name_tab := name_tab('a', null, 'cccccccc', 'd', 'e');
  n number;
begin
  insert into b_t values (4, 'x');
  forall i in 1 .. ids.count save exceptions
    insert into b_t values (ids(i), names(i));
exception
  when others then
    dbms_output.put_line(sqlerrm || ' rowcount ' || sql%rowcount);
    n := sql%bulk_exceptions.count;
    for j in 1 .. n loop
      dbms_output.put_line(sql%bulk_exceptions(j).error_index || ': ' || sql%bulk_exceptions(j).error_code
        || ' ' || sqlerrm(-sql%bulk_exceptions(j).error_code));
    end loop;
    for i in 1 .. ids.count loop
      dbms_output.put_line('row ' || i || ' ' || sql%bulk_rowcount(i));
    end loop;
end;
/
select * from b_t order by id;
declare
  type nt is table of number;
  a nt := nt(1, 2, 2, 3);
  b nt := nt(2, 3, 4);
  e nt := nt();
  z nt;
  procedure show(t varchar2, x nt) is
    s varchar2(100);
  begin
    if x is null then dbms_output.put_line(t || ': null'); return; end if;
    for i in 1 .. x.count loop s := s || x(i) || ' '; end loop;
    dbms_output.put_line(t || ': ' || s);
  end;
  procedure tf(t varchar2, b boolean) is
  begin
    dbms_output.put_line(t || ': ' || case when b then 'TRUE' when not b then 'FALSE' else 'NULL' end);
  end;
begin
  show('union', a multiset union b);
  show('union distinct', a multiset union distinct b);
  show('intersect', a multiset intersect b);
  show('except', a multiset except b);
  show('except distinct', a multiset except distinct nt(3));
  show('null', a multiset union z);
  tf('2 member of a', 2 member of a);
  tf('5 not member of a', 5 not member of a);
  tf('null member', null member of a);
  tf('b submultiset a', b submultiset of a);
  tf('nt(2,3) submultiset a', nt(2, 3) submultiset a);
  tf('nt(2,2,2) submultiset a', nt(2, 2, 2) submultiset of a);
  tf('a is a set', a is a set);
  tf('b is a set', b is a set);
  tf('e is empty', e is empty);
  tf('a is not empty', a is not empty);
  tf('z is empty', z is empty);
end;
/
-- without SAVE EXCEPTIONS the first error stops FORALL; earlier rows stay
declare
  type num_tab is table of number;
  ids num_tab := num_tab(10, 11, 1, 12);
begin
  forall i in 1 .. ids.count
    insert into b_t values (ids(i), 'f');
exception
  when dup_val_on_index then
    dbms_output.put_line('stopped at the third: ' || sql%bulk_rowcount(1) || sql%bulk_rowcount(2));
end;
/
select id from b_t where name = 'f' order by id;
-- operands that are no nested tables
declare
  type aa is table of number index by pls_integer;
  x aa;
  b boolean;
begin
  b := 1 member of x;
end;
/
