-- Every working schedule, searched by CodigoEscala; Total is the length of its cycle in days
-- (7 for a weekly schedule).
select E.CodigoEscala CodigoEscala,
       E.DescrEscala DescrEscala,
       E.TotalDias Total,
       E.CargaHorMensal CargaHorMensal,
       E.CargaHorDiaria CargaHorDiaria
  from Escala E
 order by E.CodigoEscala
