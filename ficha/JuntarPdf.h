// Joins the outputs of the slices of a run printed in several processes, in the order given: the
// PDFs (page by page), the page models and the traces. Each writes ASaida directly (the caller
// gives a temporary name and moves it into place) and raises Exception with one line on failure.
#pragma once
#include <string>
#include <vector>

// Returns the number of pages written. Each part's pages keep the resources they share (fonts),
// and stream data is read from the parts only while the output is written.
int JuntarPdf(const std::vector<std::string>& APartes, const std::string& ASaida);
// The pages of every part in order, numbered again from 1; the other members come from the first
// part. Reads one page at a time.
int JuntarModeloJson(const std::vector<std::string>& APartes, const std::string& ASaida);
// The parts' events in order, each progress event counted over the whole run: AAntes[i] records of
// the run's order precede part i, ATotal is the run's total.
void JuntarTrace(const std::vector<std::string>& APartes, const std::vector<int>& AAntes, int ATotal,
                 const std::string& ASaida);
