-- The form's contract search: company, contract, name and company name of the contracts whose
-- name or code holds :Busca. The server appends conditions on F.CodigoEmpresa and
-- F.CodigoFuncContr and the order.
select F.CodigoEmpresa, F.CodigoFuncContr, F.NomeFunc, E.NomeEmpresa
  from FuncContrato F
  join Empresa E on E.CodigoEmpresa = F.CodigoEmpresa
 where (F.NomeFunc like :Busca or cast(F.CodigoFuncContr as varchar(12)) like :Busca)
