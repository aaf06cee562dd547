select rawtohex(id), hextoraw('0A'), length(c), trim(leading '0' from '00120'), trim(trailing 'x' from 'axx'), trim(both from ' a ') from r1 where id > hextoraw('00') order by c
