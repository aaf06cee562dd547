declare
  n number := cast('12.5' as number(5,1));
  s varchar2(10) := cast(n as varchar2(10));
  c char(4) := cast(s as char(4));
  d date := cast('05-JAN-24' as date);
  i pls_integer := cast(n as pls_integer);
  r raw(4) := cast('0A0B' as raw(4));
  v s%type := cast(1 as s%type);
begin
  s := trim(leading '0' from '0012') || trim(trailing from s) || trim(both 'x' from 'xax') || trim('x' from s) || trim(s);
end;
