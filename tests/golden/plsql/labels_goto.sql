-- Names qualified by a block label, a routine or the package name reach that
-- scope's item past inner declarations of the same name; GOTO to labels of
-- enclosing statement lists (backward, forward, out of loops, handlers and
-- blocks) and Oracle's errors for the jumps it refuses.
set serveroutput on
<<outer>>
declare
  x number := 1;
begin
  declare
    x number := 2;
  begin
    dbms_output.put_line(outer.x || ' ' || x);
    outer.x := 10;
  end;
  dbms_output.put_line(x);
end;
/
create or replace procedure p(x number) is
begin
  declare
    x number := 5;
  begin
    dbms_output.put_line(p.x || ' ' || x);
  end;
end;
/
exec p(7)
create or replace package pk is
  x number := 3;
  procedure q;
end;
/
create or replace package body pk is
  procedure q is
    x number := 4;
  begin
    dbms_output.put_line(pk.x || ' ' || x || ' ' || q.x);
  end;
end;
/
exec pk.q
begin
  <<a>> declare y number := 1; begin
    <<b>> declare y number := 2; begin
      <<a>> declare y number := 3; begin
        dbms_output.put_line(a.y || b.y || y);
      end;
    end;
  end;
end;
/
declare
  p varchar2(30);
  n pls_integer := 37;
begin
  for j in 2..round(sqrt(n)) loop
    if n mod j = 0 then
      p := ' is not a prime number';
      goto print_now;
    end if;
  end loop;
  p := ' is a prime number';
  <<print_now>>
  dbms_output.put_line(to_char(n) || p);
end;
/
declare
  i number := 0;
begin
  <<again>>
  i := i + 1;
  if i < 3 then
    goto again;
  end if;
  dbms_output.put_line('i=' || i);
  begin
    raise no_data_found;
  exception
    when no_data_found then
      goto done;
  end;
  dbms_output.put_line('skipped');
  <<done>> <<finish>>
  dbms_output.put_line('done');
end;
/
begin
  goto inside;
  if true then
    <<inside>>
    null;
  end if;
end;
/
begin
  goto nowhere;
end;
/
declare
  x number;
begin
  x := 1;
  <<retry>>
  x := x + 1;
  raise value_error;
exception
  when value_error then
    goto retry;
end;
/
begin
  if true then
    goto second;
  else
    <<second>>
    null;
  end if;
end;
/
declare
  cursor c is select empno from emp order by empno;
  n number := 0;
begin
  <<outer_loop>>
  for r in c loop
    n := n + 1;
    while true loop
      if n = 2 then
        goto after_loops;
      end if;
      exit;
    end loop;
  end loop;
  <<after_loops>>
  dbms_output.put_line('n=' || n || ' ' || case when c%isopen then 'open' else 'closed' end);
end;
/
declare
  v number;
begin
  goto v;
end;
/
