#pragma once
// Registers the city's component types (buildings, props, traffic, dressing, ambient effects) with
// their saved fields and named operations, so scene files and templates load them.
void RegisterCityTypes();
