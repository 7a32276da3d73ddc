// The language of the tools' messages: Spanish, as the three programs
// always speak, or English when a tool is asked for it (its --idioma en, or
// the environment variable ATRACTORES_IDIOMA=en that the tools read through
// leerIdiomaDelEntorno). The library's readers word their faults in it too.
// One setting for the process, made before any message; the programs never
// change it.
#pragma once

namespace atractores {

// Sets English (true) or Spanish (false) for every message from now on.
// Cannot fail.
void establecerMensajesEnIngles(bool ingles);

// Whether the messages are in English. False until establecerMensajesEnIngles.
bool mensajesEnIngles();

// `en` when the messages are in English, else `es`. Cannot fail.
const char* enIdioma(const char* es, const char* en);

// Whether the environment asks the tools for English (ATRACTORES_IDIOMA is
// "en"); any other value, or none, is Spanish. Only the tools call this.
bool leerIdiomaDelEntorno();

// Whether a tool's command line asks for English (--idioma en) or, without
// --idioma, the environment does (ATRACTORES_IDIOMA=en): read before the
// options, so that even a fault in them is worded in that language.
bool pideMensajesEnIngles(int argc, const char* const* argv);

}  // namespace atractores
