-- How many records a print of the form's choice holds: the rows of the report's main query
-- (FichaRegistro), whose other joins are all outer. The server appends the company and contract
-- conditions.
select count(*)
  from FuncContrato F
  join Empresa E on E.CodigoEmpresa = F.CodigoEmpresa
 where 0 = 0
