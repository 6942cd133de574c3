// nothing but a header the library shows
