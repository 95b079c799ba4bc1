-- The form's company search: code and name of the companies whose name or code holds :Busca
-- (the page sends it between %). The server appends a condition on E.CodigoEmpresa and the order.
select E.CodigoEmpresa, E.NomeEmpresa
  from Empresa E
 where (E.NomeEmpresa like :Busca or cast(E.CodigoEmpresa as varchar(12)) like :Busca)
