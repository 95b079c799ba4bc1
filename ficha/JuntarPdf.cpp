// The joins read their parts as they write: a run of many thousand pages is never held whole.
#include "JuntarPdf.h"
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/Pl_OStream.hh>
#include <qpdf/QPDFWriter.hh>
#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include "host/report/PageModelJson.h"
#include "host/rtl/SysUtils.h"

using nlohmann::json;

struct TJuncaoPdf::TDados {
  QPDF Saida;
  std::vector<std::vector<QPDFObjectHandle>> Paginas;  // each part's pages, copied, not yet in the page tree
  std::vector<bool> Copiadas;
  QPDFObjectHandle Info;
};

TJuncaoPdf::TJuncaoPdf(int APartes) : F(std::make_unique<TDados>()) {
  F->Saida.emptyPDF();
  F->Paginas.resize(static_cast<std::size_t>(APartes));
  F->Copiadas.resize(static_cast<std::size_t>(APartes), false);
}

TJuncaoPdf::~TJuncaoPdf() = default;

void TJuncaoPdf::Adicionar(int AIndice, const std::string& ACaminho) {
  const std::size_t Indice = static_cast<std::size_t>(AIndice);
  if (Indice >= F->Copiadas.size() || F->Copiadas[Indice]) throw Exception("parte de PDF repetida ou fora da junção");
  F->Copiadas[Indice] = true;
  if (ACaminho.empty()) return;
  const auto Inicio = std::chrono::steady_clock::now();
  try {
    // Parts end in any order: each one's pages are copied at once, as objects of the output that
    // join the page tree, in order, only at the end. Inherited attributes go down to the pages and
    // the link up to the part's own tree is cut, so a copy takes the page and what it uses (its
    // content, and the fonts that the part's copies share), not the part's other pages.
    QPDF Parte;
    Parte.processFile(ACaminho.c_str());
    Parte.pushInheritedAttributesToPage();
    std::vector<QPDFObjectHandle>& Copias = F->Paginas[Indice];
    for (QPDFPageObjectHelper& Pagina : QPDFPageDocumentHelper(Parte).getAllPages()) {
      QPDFObjectHandle Objeto = Pagina.getObjectHandle();
      Objeto.removeKey("/Parent");
      Copias.push_back(F->Saida.copyForeignObject(Objeto));
    }
    if (Indice == 0) {
      QPDFObjectHandle Info = Parte.getTrailer().getKey("/Info");
      if (Info.isDictionary()) F->Info = F->Saida.copyForeignObject(Info);
    }
  } catch (const std::exception& E) {
    throw Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what());
  }
  FSegundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count();
}

int TJuncaoPdf::Gravar(std::ostream& ASaida) {
  for (bool Copiada : F->Copiadas)
    if (!Copiada) throw Exception("junção de PDFs sem todas as partes");
  int Total = 0;
  try {
    QPDFPageDocumentHelper Paginas(F->Saida);
    for (const auto& Copias : F->Paginas)
      for (const QPDFObjectHandle& Pagina : Copias) {
        Paginas.addPage(QPDFPageObjectHelper(Pagina), false);
        ++Total;
      }
    if (F->Info.isDictionary()) F->Saida.getTrailer().replaceKey("/Info", F->Info);
    Pl_OStream Fluxo("saida", ASaida);
    QPDFWriter Escritor(F->Saida);
    Escritor.setOutputPipeline(&Fluxo);
    // The parts' streams are already compressed: copied as they are, not decoded and encoded again.
    Escritor.setDecodeLevel(qpdf_dl_none);
    Escritor.setObjectStreamMode(qpdf_o_generate);
    Escritor.write();
  } catch (const std::exception& E) {
    throw Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what());
  }
  return Total;
}

int JuntarPdf(const std::vector<std::string>& APartes, std::ostream& ASaida) {
  TJuncaoPdf Juncao(static_cast<int>(APartes.size()));
  for (std::size_t I = 0; I < APartes.size(); ++I) Juncao.Adicionar(static_cast<int>(I), APartes[I]);
  return Juncao.Gravar(ASaida);
}

int JuntarModeloJson(const std::vector<std::string>& APartes, const std::vector<int>& AAntes, std::ostream& Saida) {
  int Numero = 0;
  json Pagina;
  for (std::size_t I = 0; I < APartes.size(); ++I) {
    std::ifstream Entrada(APartes[I], std::ios::binary);
    if (!Entrada) throw Exception("não foi possível ler " + APartes[I]);
    TPageModelReader Leitor(Entrada);
    try {
      while (Leitor.Next(Pagina)) {
        Pagina["number"] = ++Numero;
        if (Pagina.contains("record") && Pagina["record"].is_number_integer())
          Pagina["record"] = Pagina["record"].get<int>() + AAntes[I];
        // Written as the page sink writes a page, so a joined model reads like one run's.
        Saida << Pagina.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
      }
    } catch (const Exception& E) {
      throw Exception("modelo de páginas inválido em " + APartes[I] + ": " + E.Message());
    }
  }
  return Numero;
}

void JuntarTrace(const std::vector<std::string>& APartes, const std::vector<int>& AAntes, int ATotal,
                 std::ostream& Saida) {
  for (std::size_t I = 0; I < APartes.size(); ++I) {
    std::ifstream Entrada(APartes[I], std::ios::binary);
    if (!Entrada) throw Exception("não foi possível ler " + APartes[I]);
    for (std::string Linha; std::getline(Entrada, Linha);) {
      // Only progress events change; every other line passes byte for byte.
      if (Linha.find("\"progress\"") != std::string::npos) {
        json Evento = json::parse(Linha, nullptr, false);
        if (!Evento.is_discarded() && Evento.value("ev", "") == "progress") {
          Evento["done"] = Evento.value("done", 0) + AAntes[I];
          Evento["total"] = ATotal;
          Linha = Evento.dump();
        }
      }
      Saida << Linha << '\n';
    }
  }
}
