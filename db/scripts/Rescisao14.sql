-- Termination of one contract with its cause and notice. Run with two values by position, company
-- then contract, so the markers appear in that order.
select R.TipoAfastCaged TIPOAFASTCAGED,
       R.CodigoCausa CODIGOCAUSA,
       C.DescrCausa DESCRCAUSA,
       R.AvisoPrevio AVISOPREVIO,
       R.DataAvPrevio DATAAVPREVIO,
       R.DiasAvisoTrab DIASAVISOTRAB,
       R.DiasAvInden DIASAVINDEN,
       R.DiasAvReav DIASAVREAV,
       R.InicioContagem INICIOCONTAGEM,
       R.DataResc DATARESC
  from Rescisao R
  left join CausaRescisao C on C.CodigoCausa = R.CodigoCausa
 where R.CodigoEmpresa = :CodigoEmpresa
   and R.CodigoFuncContr = :CodigoFuncContr
 order by R.DataResc
