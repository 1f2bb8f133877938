// The table and the single writes that the kill and full-disk sweeps run: each
// sweep interrupts a write at every point and checks that the table then holds
// its old or its new state whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/DBF_File.h"

// n characters counting up the alphabet from first ("abc...za..." for 'a').
std::string Letters(size_t n, char first);
// NAME C(10) and NOTE M(10), three records R1..R3 with memo texts of memoLength
// characters; no change log.
void MakeMemoTable(const std::string& basePath, bool binary, size_t memoLength);
// Every record's deletion mark and field texts, memo texts included; one entry
// "not opened" when the table does not open.
std::vector<std::string> TableState(const std::string& basePath);

// One write of the table window on an open table of MakeMemoTable.
struct TSingleWrite {
  const char* Name;
  bool GrowsFiles;  // an append or a memo text: a full disk can stop it
  std::function<void(TDBF_Data& table)> Run;
};
const std::vector<TSingleWrite>& SingleWrites();
