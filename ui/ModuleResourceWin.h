// Resources of another program file, read without running it: the agreement
// texts of the main program for the initialisation program and setup.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The bytes of one resource of the module at path, empty when anything
// fails. The module is mapped as a data file only and released again.
std::vector<std::uint8_t> LoadModuleResource(const std::wstring& modulePath, const wchar_t* type, int id);

// The text of RCDATA resource id of that module: UTF-16LE when it begins
// with FF FE (the mark stays), the agreement texts as they are written
// (German and English in code page 1252, French in UTF-8), anything else
// through the system's ANSI code page.
std::wstring ResourceText(const std::wstring& modulePath, int id);
