-- Vacation receipts of one contract with their acquisition period, earliest first: the vacation
-- column keeps the last rows of this order. Two values by position, company then contract.
select R.DataInicialFerias DataInicialFerias,
       R.DataFinalFerias DataFinalFerias,
       R.DiasAbono DiasAbono,
       R.DataAbono DataAbono,
       R.DataFimAbono DataFimAbono,
       R.DiasFerias DiasFerias,
       P.DataInicial DataInicial,
       P.DataFinal DataFinal,
       R.TipoFerias TipoFerias
  from ReciboFerias R
  join PeriodoFerias P on P.CodigoEmpresa = R.CodigoEmpresa
                      and P.CodigoFuncContr = R.CodigoFuncContr
                      and P.DataInicial = R.DataInicial
 where R.CodigoEmpresa = :CodigoEmpresa
   and R.CodigoFuncContr = :CodigoFuncContr
 order by P.DataInicial, R.Seq
