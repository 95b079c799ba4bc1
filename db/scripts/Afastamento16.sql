-- Leaves of one contract, earliest first; afDataTermino is null while the leave lasts.
select A.DataAfast afDataAfast,
       A.DataTermino afDataTermino,
       A.CodigoSit afCodigoSit,
       S.DescrSit sitDescrSit,
       A.Observ afObserv
  from Afastamento A
  left join Situacao S on S.CodigoSit = A.CodigoSit
 where A.CodigoEmpresa = :CodigoEmpresa
   and A.CodigoFuncContr = :CodigoFuncContr
 order by A.DataAfast
