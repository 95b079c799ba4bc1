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
// printed: each is read and its pages copied by a thread of the merger's own (the caller goes back
// to its children at once), then dropped but for its file, from which the stream data is read when
// the output is written. A part's pages keep the resources they share (fonts). What a part leaves
// to the join (PdfWriter.h, PrintAsPart) is done here: each page's number in the whole document,
// the bookmarks pointing to their pages, and the metadata naming every part's companies.
class TPdfMerger {
 public:
  explicit TPdfMerger(int AParts);
  ~TPdfMerger();
  TPdfMerger(const TPdfMerger&) = delete;
  TPdfMerger& operator=(const TPdfMerger&) = delete;
  // The author the document names whatever companies its parts print (empty: those companies).
  void SetAuthor(const std::string& AAuthor);
  // Part AIndex (its place in the output) is the file APath, which must stay until Gravar;
  // an empty path: the part has no pages.
  void Add(int AIndex, const std::string& APath);
  // Every part given: waits for their copies, writes the output, the parts' pages in order, and
  // returns its number of pages. A part that could not be copied is raised here.
  int WriteAll(std::ostream& AOutput);
  double SecondsCopying() const;
  // Of WriteAll: waiting for the copies still queued when it was called, then writing the output.
  double SecondsWaiting() const;
  double SecondsWriting() const;

 private:
  struct TData;
  std::unique_ptr<TData> F;
};
// All at once: the parts in order.
int MergePdf(const std::vector<std::string>& AParts, std::ostream& AOutput);
// The pages (JSON Lines) of every part in order, numbered again from 1, each page's record counted
// over the whole run (ABefore[i] records of the run's order precede part i). Reads one page at a time.
int MergeJsonModel(const std::vector<std::string>& AParts, const std::vector<int>& ABefore, std::ostream& AOutput);
// The parts' events in order, each progress event counted over the whole run: ABefore[i] records of
// the run's order precede part i, ATotal is the run's total.
void MergeTrace(const std::vector<std::string>& AParts, const std::vector<int>& ABefore, int ATotal,
                std::ostream& AOutput);
