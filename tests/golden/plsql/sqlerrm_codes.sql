-- SQLERRM(n): Oracle's message for an error number, its arguments left empty;
-- 0, +100, other positive numbers and numbers without a message; and SQLERRM
-- without an argument inside and outside a handler.
set serveroutput on
begin
  dbms_output.put_line(sqlerrm(0));
  dbms_output.put_line(sqlerrm(100));
  dbms_output.put_line(sqlerrm(1));
  dbms_output.put_line(sqlerrm(-1));
  dbms_output.put_line(sqlerrm(-904));
  dbms_output.put_line(sqlerrm(-942));
  dbms_output.put_line(sqlerrm(-1403));
  dbms_output.put_line(sqlerrm(-1422));
  dbms_output.put_line(sqlerrm(-1476));
  dbms_output.put_line(sqlerrm(-1722));
  dbms_output.put_line(sqlerrm(-6502));
  dbms_output.put_line(sqlerrm(-6511));
  dbms_output.put_line(sqlerrm(-6519));
  dbms_output.put_line(sqlerrm(-6533));
  dbms_output.put_line(sqlerrm(-12899));
  dbms_output.put_line(sqlerrm(-20001));
  dbms_output.put_line(sqlerrm(-50000));
  dbms_output.put_line(sqlerrm);
end;
/
declare
  v number;
begin
  v := 1 / 0;
exception
  when others then
    dbms_output.put_line(sqlerrm);
    dbms_output.put_line(sqlerrm(sqlcode));
    dbms_output.put_line(sqlerrm(-1403));
end;
/
