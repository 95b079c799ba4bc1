-- Teaching-contract rows of the selected employees: class type, pay per class, reason and the
-- class load in minutes. The caller appends its conditions and the order after the final where.
select P.CodigoEmpresa CodigoEmpresa,
       P.CodigoFuncContr CodigoFuncContr,
       P.DataInicial DataInicial,
       T.DescrProfTipoAula DescrProfTipoAula,
       P.ValorAula ValorAula,
       P.CodigoMotivo CodigoMotivo,
       M.DescrMotivo DescrMotivo,
       P.QtdeHoraDiaria QtdeHoraDiaria
  from FuncContratoProf P
  left join ProfTipoAula T on T.CodigoProfTipoAula = P.CodigoProfTipoAula
  left join Motivo M on M.CodigoMotivo = P.CodigoMotivo
where 0 = 0 