// placeholder until the headless services land
