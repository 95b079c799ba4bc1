// The joins read their parts as they write: a run of many thousand pages is never held whole.
#include "MergePdf.h"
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

struct TPdfMerger::TData {
  QPDF Output;
  std::vector<std::vector<QPDFObjectHandle>> Pages;  // each part's pages, copied, not yet in the page tree
  std::vector<bool> CopiedRows;
  QPDFObjectHandle Info;
};

TPdfMerger::TPdfMerger(int AParts) : F(std::make_unique<TData>()) {
  F->Output.emptyPDF();
  F->Pages.resize(static_cast<std::size_t>(AParts));
  F->CopiedRows.resize(static_cast<std::size_t>(AParts), false);
}

TPdfMerger::~TPdfMerger() = default;

void TPdfMerger::Add(int AIndex, const std::string& APath) {
  const std::size_t Index = static_cast<std::size_t>(AIndex);
  if (Index >= F->CopiedRows.size() || F->CopiedRows[Index]) throw Exception("parte de PDF repetida ou fora da junção");
  F->CopiedRows[Index] = true;
  if (APath.empty()) return;
  const auto Start = std::chrono::steady_clock::now();
  try {
    // Parts end in any order: each one's pages are copied at once, as objects of the output that
    // join the page tree, in order, only at the end. Inherited attributes go down to the pages and
    // the link up to the part's own tree is cut, so a copy takes the page and what it uses (its
    // content, and the fonts that the part's copies share), not the part's other pages.
    QPDF Part;
    Part.processFile(APath.c_str());
    Part.pushInheritedAttributesToPage();
    std::vector<QPDFObjectHandle>& CopyCount = F->Pages[Index];
    for (QPDFPageObjectHelper& Page : QPDFPageDocumentHelper(Part).getAllPages()) {
      QPDFObjectHandle TheObject = Page.getObjectHandle();
      TheObject.removeKey("/Parent");
      CopyCount.push_back(F->Output.copyForeignObject(TheObject));
    }
    if (Index == 0) {
      QPDFObjectHandle Info = Part.getTrailer().getKey("/Info");
      if (Info.isDictionary()) F->Info = F->Output.copyForeignObject(Info);
    }
  } catch (const std::exception& E) {
    throw Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what());
  }
  FSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

int TPdfMerger::WriteAll(std::ostream& AOutput) {
  for (bool Copied : F->CopiedRows)
    if (!Copied) throw Exception("junção de PDFs sem todas as partes");
  int Total = 0;
  try {
    QPDFPageDocumentHelper Pages(F->Output);
    for (const auto& CopyCount : F->Pages)
      for (const QPDFObjectHandle& Page : CopyCount) {
        Pages.addPage(QPDFPageObjectHelper(Page), false);
        ++Total;
      }
    if (F->Info.isDictionary()) F->Output.getTrailer().replaceKey("/Info", F->Info);
    Pl_OStream Stream("saida", AOutput);
    QPDFWriter Writer(F->Output);
    Writer.setOutputPipeline(&Stream);
    // The parts' streams are already compressed: copied as they are, not decoded and encoded again.
    Writer.setDecodeLevel(qpdf_dl_none);
    Writer.setObjectStreamMode(qpdf_o_generate);
    Writer.write();
  } catch (const std::exception& E) {
    throw Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what());
  }
  return Total;
}

int MergePdf(const std::vector<std::string>& AParts, std::ostream& AOutput) {
  TPdfMerger Merger(static_cast<int>(AParts.size()));
  for (std::size_t I = 0; I < AParts.size(); ++I) Merger.Add(static_cast<int>(I), AParts[I]);
  return Merger.WriteAll(AOutput);
}

int MergeJsonModel(const std::vector<std::string>& AParts, const std::vector<int>& ABefore, std::ostream& Output) {
  int Numero = 0;
  json Page;
  for (std::size_t I = 0; I < AParts.size(); ++I) {
    std::ifstream Entrada(AParts[I], std::ios::binary);
    if (!Entrada) throw Exception("não foi possível ler " + AParts[I]);
    TPageModelReader PageReader(Entrada);
    try {
      while (PageReader.Next(Page)) {
        Page["number"] = ++Numero;
        if (Page.contains("record") && Page["record"].is_number_integer())
          Page["record"] = Page["record"].get<int>() + ABefore[I];
        // Written as the page sink writes a page, so a joined model reads like one run's.
        Output << Page.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
      }
    } catch (const Exception& E) {
      throw Exception("modelo de páginas inválido em " + AParts[I] + ": " + E.Message());
    }
  }
  return Numero;
}

void MergeTrace(const std::vector<std::string>& AParts, const std::vector<int>& ABefore, int ATotal,
                std::ostream& Output) {
  for (std::size_t I = 0; I < AParts.size(); ++I) {
    std::ifstream Entrada(AParts[I], std::ios::binary);
    if (!Entrada) throw Exception("não foi possível ler " + AParts[I]);
    for (std::string Linha; std::getline(Entrada, Linha);) {
      // Only progress events change; every other line passes byte for byte.
      if (Linha.find("\"progress\"") != std::string::npos) {
        json Event = json::parse(Linha, nullptr, false);
        if (!Event.is_discarded() && Event.value("ev", "") == "progress") {
          Event["done"] = Event.value("done", 0) + ABefore[I];
          Event["total"] = ATotal;
          Linha = Event.dump();
        }
      }
      Output << Linha << '\n';
    }
  }
}
