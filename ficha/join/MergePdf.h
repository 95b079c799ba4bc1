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
// printed, and written to the output in their order by a thread of the merger's own as soon as
// every part before them has been (the caller goes back to its children at once): the merger holds
// no part's pages, only an offset an object, a number a page and a title a bookmark. Each part's
// objects keep what they share (fonts, the fixed content drawn once as forms). What a part leaves
// to the join (PdfWriter.h, PrintAsPart) is done here: each page's number in the whole document,
// the bookmarks pointing to their pages, and the metadata naming every part's companies.
class TPdfMerger {
 public:
  // AOutput (not owned) is written from the merger's thread until WriteAll returns; whoever owns it
  // drops it unless WriteAll returns.
  TPdfMerger(int AParts, std::ostream& AOutput);
  ~TPdfMerger();
  TPdfMerger(const TPdfMerger&) = delete;
  TPdfMerger& operator=(const TPdfMerger&) = delete;
  // The author the document names whatever companies its parts print (empty: those companies).
  void SetAuthor(const std::string& AAuthor);
  // Part AIndex (its place in the output) is the file APath, which must stay until WriteAll;
  // an empty path: the part has no pages.
  void Add(int AIndex, const std::string& APath);
  // Every part given: waits for the parts still to be written, writes the page tree, bookmarks,
  // metadata and cross-reference section, and returns the number of pages. A part that could not
  // be read is raised here.
  int WriteAll();
  double SecondsCopying() const;
  // Of WriteAll: waiting for the parts still queued when it was called, then writing the end.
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
