#!/usr/bin/env bash
# Writes the manual page of ficha (troff, Portuguese) from the program's own help, so that the page
# lists exactly the options of the version built: manpage.sh PROGRAM VERSION OUT.
set -euo pipefail
PROG="$1" VERSION="$2" OUT="$3"
help_of() { "$PROG" "$@" --help; }
# Option lines ("  --name ARG   text", the text maybe on the next lines) as .TP entries; a line
# starting with a dot or quote is escaped so troff does not read it as a request.
options() {
  awk '
    function esc(s) { gsub(/\\/, "\\e", s); gsub(/-/, "\\-", s); return s }
    function flush() { if (opt != "") { print ".TP"; print "\\fB" esc(opt) "\\fR"; t = esc(text); sub(/^[.'\'']/, "\\\\\\&&", t); print t } opt = ""; text = "" }
    /^Opções:/ { on = 1; next }
    on && /^[^ ]/ { flush(); exit }
    on && NF == 0 { next }
    on && /^  -/ {
      flush()
      line = substr($0, 3)
      if (match(line, /   +/)) { opt = substr(line, 1, RSTART - 1); text = substr(line, RSTART + RLENGTH) }
      else { opt = line; text = "" }
      next
    }
    on { sub(/^ +/, ""); text = text (text == "" ? "" : " ") $0 }
    END { flush() }'
}
SUBS=$(help_of | awk '/^Subcomandos:/ {on = 1; next} on && NF == 0 {exit} on {print $1}')
{
  echo ".TH FICHA 1 \"\" \"ficha $VERSION\" \"Comandos do usuário\""
  echo ".SH NOME"
  echo "ficha \\- imprime a Ficha de Registro de Empregado a partir do banco da folha"
  echo ".SH SINOPSE"
  echo ".B ficha"
  echo "[\\fIOPÇÕES\\fR]"
  for s in $SUBS; do
    echo ".br"
    echo ".B ficha $s"
    echo "[\\fIOPÇÕES\\fR]"
  done
  echo ".SH DESCRIÇÃO"
  help_of | head -n1 | sed 's/^ficha - //; s/-/\\-/g'
  echo "Sem opções, imprime todas as fichas do banco de demonstração (criado no primeiro uso) em"
  echo ".IR fichas.pdf ."
  echo ".SH OPÇÕES"
  help_of | options
  for s in $SUBS; do
    echo ".SH \"ficha $s\""
    help_of "$s" | head -n1 | sed 's/-/\\-/g'
    help_of "$s" | options
  done
  echo ".SH EXEMPLOS"
  echo ".nf"
  help_of | awk '/^Exemplos:/ {on = 1; next} on && NF == 0 {exit} on' | sed 's/\\/\\e/g; s/-/\\-/g; s/^ *//'
  echo ".fi"
  echo ".SH \"CÓDIGOS DE SAÍDA\""
  echo "0 feito; 1 erro (uma linha na saída de erros, nenhum arquivo de saída deixado); 2 uso"
  echo "errado; 130 interrompido com Ctrl\\-C (as fichas já impressas ficam, e o programa diz que o"
  echo "arquivo está incompleto)."
  echo ".SH ARQUIVOS"
  echo ".TP"
  echo ".I ../share/ficha/"
  echo "ao lado da pasta do programa: as definições e layouts do relatório, o esquema do banco e os scripts."
  echo ".TP"
  echo ".I \$XDG_DATA_HOME/ficha/demo.db"
  echo "o banco de demonstração, quando a pasta do programa não pode ser escrita (padrão:"
  echo ".IR ~/.local/share/ficha/demo.db )."
} >"$OUT"
