-- Salary history of one contract from the latest change to the earliest, for the merge with the
-- position history. Two values by position, company then contract.
select S.DataInicial DataInicial,
       S.ValorSal ValorSal,
       S.TipoSalario TipoSalario,
       M.DescrMotivo DescrMotivo
  from FuncSalario S
  left join Motivo M on M.CodigoMotivo = S.CodigoMotivo
 where S.CodigoEmpresa = :CodigoEmpresa
   and S.CodigoFuncContr = :CodigoFuncContr
 order by S.DataInicial desc, S.Seq desc
