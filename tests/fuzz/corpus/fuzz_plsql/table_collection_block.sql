DECLARE
  v num_tab := num_tab(1, 2);
  n NUMBER;
BEGIN
  SELECT COUNT(*) INTO n FROM TABLE(v) t WHERE t.column_value IN (SELECT column_value FROM TABLE(v));
END;
