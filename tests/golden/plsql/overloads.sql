-- Overloads chosen by the arguments' types (NUMBER, VARCHAR2, CHAR, DATE, BOOLEAN,
-- record, named notation) in a package and among local subprograms, package
-- bodies matched to their declarations by parameter types, and PLS-00307
-- where no single overload fits best (a default parameter, NULL).
set serveroutput on
create or replace package ov is
  type rec_t is record (a number, b varchar2(10));
  procedure show(p number);
  procedure show(p varchar2);
  procedure show(p date);
  procedure show(p boolean);
  procedure show(p rec_t);
  function f(p varchar2) return varchar2;
  function f(p number) return varchar2;
  procedure amb(p number);
  procedure amb(p number, q number := 0);
end;
/
create or replace package body ov is
  procedure show(p varchar2) is begin dbms_output.put_line('varchar2 ' || p); end;
  procedure show(p number) is begin dbms_output.put_line('number ' || p); end;
  procedure show(p date) is begin dbms_output.put_line('date ' || to_char(p, 'YYYY-MM-DD')); end;
  procedure show(p boolean) is begin dbms_output.put_line('boolean ' || case when p then 'true' else 'false' end); end;
  procedure show(p rec_t) is begin dbms_output.put_line('record ' || p.a || ' ' || p.b); end;
  function f(p varchar2) return varchar2 is begin return 'f varchar2'; end;
  function f(p number) return varchar2 is begin return 'f number'; end;
  procedure amb(p number) is begin null; end;
  procedure amb(p number, q number := 0) is begin null; end;
end;
/
declare
  r ov.rec_t;
  n pls_integer := 5;
  c char(3) := 'abc';
begin
  r.a := 1; r.b := 'x';
  ov.show(42);
  ov.show('text');
  ov.show(sysdate - sysdate);
  ov.show(date '2024-02-29');
  ov.show(true);
  ov.show(r);
  ov.show(n);
  ov.show(c);
  ov.show(p => 7);
  dbms_output.put_line(ov.f(1) || ', ' || ov.f('1'));
end;
/
begin
  ov.amb(1);
end;
/
begin
  ov.show(null);
end;
/
declare
  procedure loc(p number) is begin dbms_output.put_line('local number'); end;
  procedure loc(p varchar2) is begin dbms_output.put_line('local varchar2'); end;
  procedure loc(p date) is begin dbms_output.put_line('local date'); end;
begin
  loc('a');
  loc(2);
  loc(sysdate);
  loc(to_char(3));
end;
/
