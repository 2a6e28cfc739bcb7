#pragma once


namespace screens {

// Whether an assistive technology listens to the program now. Qt's AT-SPI bridge turns on
// when a screen reader registers on the accessibility bus (Orca sets the bus's IsEnabled),
// whatever the ScreenReaderEnabled property says.
bool ScreenReaderListening();
// For platforms without an accessibility bridge (tests on the offscreen platform): a reader
// counts as listening while this is set.
void AssumeScreenReaderListening(bool listening);

}  // namespace screens
