// Joins the outputs of the slices of a run printed in several processes, in the order given: the
// PDFs (page by page), the page models and the traces. Each writes to a stream the caller owns
// (the checked output file, which takes its name only when complete) and raises Exception with
// one line when a part cannot be read.
#pragma once
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// The PDF parts are taken as they come, in any order, while the other parts are still being
// printed: each is read and its pages copied at once, then dropped but for its file, from which
// the stream data is read when the output is written. A part's pages keep the resources they share
// (fonts).
class TJuncaoPdf {
 public:
  explicit TJuncaoPdf(int APartes);
  ~TJuncaoPdf();
  TJuncaoPdf(const TJuncaoPdf&) = delete;
  TJuncaoPdf& operator=(const TJuncaoPdf&) = delete;
  // Part AIndice (its place in the output) is the file ACaminho, which must stay until Gravar;
  // an empty path: the part has no pages.
  void Adicionar(int AIndice, const std::string& ACaminho);
  // Every part given: writes the output, the parts' pages in order, and returns its number of pages.
  int Gravar(std::ostream& ASaida);
  double SegundosCopiando() const { return FSegundos; }

 private:
  struct TDados;
  std::unique_ptr<TDados> F;
  double FSegundos = 0;
};
// All at once: the parts in order.
int JuntarPdf(const std::vector<std::string>& APartes, std::ostream& ASaida);
// The pages (JSON Lines) of every part in order, numbered again from 1, each page's record counted
// over the whole run (AAntes[i] records of the run's order precede part i). Reads one page at a time.
int JuntarModeloJson(const std::vector<std::string>& APartes, const std::vector<int>& AAntes, std::ostream& ASaida);
// The parts' events in order, each progress event counted over the whole run: AAntes[i] records of
// the run's order precede part i, ATotal is the run's total.
void JuntarTrace(const std::vector<std::string>& APartes, const std::vector<int>& AAntes, int ATotal,
                 std::ostream& ASaida);
