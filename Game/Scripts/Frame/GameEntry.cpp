// placeholder until the start-up code lands
