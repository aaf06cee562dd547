declare
  r raw(16) := hextoraw('0a1B');
  l long raw;
  g raw(16) := sys_guid();
begin
  if r < hextoraw('FF') and length(r) = 2 and rawtohex(r) = '0A1B' then
    l := utl_raw.concat(r, utl_raw.cast_to_raw('ab'), utl_raw.substr(g, 1, 2));
    dbms_output.put_line(utl_raw.cast_to_varchar2(l) || utl_raw.length(l));
  end if;
end;
