-- The union contribution types as the form offers them, by the names of the code table.
select TIPOGRCS, DESCRTIPOGRCS
  from TIPOGRCS
 order by TIPOGRCS
