#pragma once
// Registers every component type of every layer with the component registry,
// so that scene files can name them.
namespace Vell::Program {

void RegisterAllComponents();

}  // namespace Vell::Program
