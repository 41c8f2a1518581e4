#pragma once
// The master data's commands and openers in the main window's registry.

// Registers every command and opener of the master data.
void registerMasterdataCommands();
// Accounts and addresses: municipalities, administrative tables, the company card's bank chooser.
void registerAccountCommands();
