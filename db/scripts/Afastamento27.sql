-- Leaves of one contract for the leave column, earliest first; DataTermino is null while the
-- leave lasts. Two values by position, company then contract.
select S.DescrSit DescrSit,
       A.DataAfast DataAfast,
       A.DataTermino DataTermino,
       A.Observ Observ,
       A.CodigoSit CodigoSit
  from Afastamento A
  left join Situacao S on S.CodigoSit = A.CodigoSit
 where A.CodigoEmpresa = :CodigoEmpresa
   and A.CodigoFuncContr = :CodigoFuncContr
 order by A.DataAfast
