# Pictures and sounds for <build>/res (filled in by the asset pipeline).
