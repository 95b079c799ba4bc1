-- Hazard-addition history of one contract, earliest first.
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
 order by A.DATAINICIAL
