// registro_pantallas.h — every screen that the program has, by name.
#pragma once
void RegistraPantallas();
