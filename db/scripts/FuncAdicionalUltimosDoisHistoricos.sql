-- The last two hazard-addition rows of one contract, in chronological order.
select A.DATAINICIAL DataInicial,
       A.PERCINSALUB PercInsalub,
       A.PERCPERICUL PercPericul,
       A.PERCINNATURA PercInNatura,
       A.PERCTRANSF PercTransf,
       A.PERCESPEC PercEspec,
       A.JAEXPOSTO JaExposto,
       A.AGENTENOCIVO AgenteNocivo
  from FUNCADICIONAL A
 where A.CODIGOEMPRESA = :CodigoEmpresa
   and A.CODIGOFUNCCONTR = :CodigoFuncContr
   and (select count(*)
          from FUNCADICIONAL A2
         where A2.CODIGOEMPRESA = A.CODIGOEMPRESA
           and A2.CODIGOFUNCCONTR = A.CODIGOFUNCCONTR
           and A2.DATAINICIAL > A.DATAINICIAL) < 2
 order by A.DATAINICIAL
