-- The dated reference cycle of the contract's current schedule, one row per turn, by date: the
-- weekly working-hours table takes each row's weekday from edData.
select D.Data edData,
       D.TipoHorario horTipoHorario,
       D.HoraEntrada hdHoraEntrada,
       D.HoraSaida hdHoraSaida,
       D.NumeroHoras hdNumeroHoras
  from FuncContrato F
  join EscalaData D on D.CodigoEscala = F.CodigoEscala
 where F.CodigoEmpresa = :CodigoEmpresa
   and F.CodigoFuncContr = :CodigoFuncContr
 order by D.Data, D.Seq
